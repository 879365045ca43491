/*
 * Holds the data for laying out event parts in a view: an Item is a stretch of one column, and an
 * ItemCache owns the items and divides each column into regions in which they compete for lanes.
 * The orientation decides which coordinate runs along time; the other one is the column. Items
 * only point at their event instances, so an instance must outlive the items that read it.
 */
#pragma once

#include "scheduling/event/event_instance.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTime>

#include <memory>
#include <utility>
#include <vector>

namespace Scheduling {

int minuteOfDay(const QTime &time);

namespace Views {

// startsHere tests for values up to FirstPart, so the first three must remain the ones that begin
// an instance.
enum ItemPartKind : int {
    WholeInstance = 0,
    WholeDay = 1,
    FirstPart = 2,
    MiddlePart = 3,
    LastPart = 4,
};

// What a renderer may read of an item, handed over as one block.
struct ItemState
{
    bool enabled = true;
    bool second = true;
    bool selected = false;
    bool hovered = false;
    // Written by ItemCache when it lays out a region, over any value set before.
    int lane = 0;
    int partKind = WholeInstance;
    // The Item constructor does not fill this in. The layout breaks ties with it, and addItems
    // puts items that agree in start, duration and id in one lane, so set it before adding.
    Archive::ObjectId eventId = Archive::INVALID_OBJECT;
};

// One visible part of an event instance: one day's piece of it.
class Item
{
public:
    Item() = default;
    Item(const QPoint &position, int span, const EventInstance *instance)
        : position(position), span(span), instance(instance)
    {
    }
    virtual ~Item() = default;

    // An override also changes what contains reports, and with it the cache's point lookups.
    virtual QRect rect(Qt::Orientation orientation) const;

    int startAlong(Qt::Orientation orientation) const
    {
        return orientation == Qt::Horizontal ? position.x() : position.y();
    }
    int endAlong(Qt::Orientation orientation) const { return startAlong(orientation) + span; }
    bool contains(const QPoint &point, Qt::Orientation orientation) const { return rect(orientation).contains(point); }
    qint64 duration() const { return instance ? instance->duration : 0; }
    QDateTime startDateTime() const { return instance ? instance->start : QDateTime(); }
    bool startsHere() const { return state.partKind <= FirstPart; }
    bool endsHere() const
    {
        return state.partKind == WholeInstance || state.partKind == WholeDay || state.partKind == LastPart;
    }

    QPoint position;
    int span = 0;
    const EventInstance *instance = nullptr;
    std::vector<Item *> parts;
    ItemState state;
};

struct OverlapRegion
{
    int start = 0;
    int end = 0; // exclusive
    int laneCount = 0;

    bool isFree() const { return laneCount <= 0; }
    bool holds(int position) const { return start <= position && position < end; }
};

// The items of a view, with each column's time axis split into overlap regions
// and each item given a lane within its region.
class ItemCache
{
public:
    ItemCache();

    void configure(Qt::Orientation orientation, int columnCount, const QSize &gridSize);
    void clear();
    void resetRegions();
    void setColumnCount(int count);
    bool isEmpty() const { return items.empty(); }
    void addItem(std::unique_ptr<Item> item);
    void addItems(std::vector<std::unique_ptr<Item>> newItems);

    int laneCountAt(const QPoint &point) const;
    // The pointers belong to the cache. They stay valid while items are added, but not after clear
    // or configure.
    std::vector<Item *> itemsAt(const QPoint &point) const;
    std::vector<Item *> itemsUnder(const QPoint &point) const;
    std::vector<Item *> itemsOfInstance(const EventInstance *instance) const;
    std::vector<int> maxLaneCounts() const;
    std::vector<std::vector<std::pair<int, int>>> crowdedRegions(int limit) const;
    Qt::Orientation crossOrientation() const { return orientation == Qt::Vertical ? Qt::Horizontal : Qt::Vertical; }

    Qt::Orientation getOrientation() const { return orientation; }
    int getExtent() const { return extent; }
    int columnCount() const { return int(overlapRegions.size()); }
    // Throws std::out_of_range for a column that does not exist.
    const std::vector<OverlapRegion> &regionsOf(int column) const { return overlapRegions.at(size_t(column)); }
    const std::vector<std::unique_ptr<Item>> &getItems() const { return items; }

private:
    int columnOf(const Item &item) const
    {
        return orientation == Qt::Vertical ? item.position.x() : item.position.y();
    }
    const OverlapRegion *regionAt(const QPoint &point) const;
    // Merges the regions the item touches into one and returns its index.
    int regionFor(const Item &item);

    // Indexed by column. After resetRegions the regions of a column cover 0 to extent in order and
    // without gaps, and regionFor keeps it so.
    std::vector<std::vector<OverlapRegion>> overlapRegions;
    Qt::Orientation orientation = Qt::Vertical;
    int extent = 1;
    // Held by unique_ptr so that Item addresses survive the growth of the vector.
    std::vector<std::unique_ptr<Item>> items;
};

} // namespace Views
} // namespace Scheduling
