/*
 * Maps a mouse point to a schedule item and keeps the selection in step in three places: the flag
 * on each item, the m_selectedItems list and the bits in m_selectedEvents. A press goes through
 * pressAt(), itemAt() and hitTest(), which uses laneAt() and marginBelongsToItem() to rule out
 * gaps and margins. pressItem() then either selects at once or stores a pending change, which
 * release() applies and dropPendingPress() discards. Item pointers are borrowed and later
 * dereferenced, so they have to stay valid while they are listed as selected or pending.
 */
#include "scheduling/gui/selection_handler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Scheduling {

SelectionHandler::SelectionHandler(Views::ItemCache *cache, std::shared_ptr<ViewTransform> transform,
                                   QObject *parent)
    : QObject(parent), m_selectedEvents(EventBits), m_cache(cache), m_transform(std::move(transform))
{
}

void SelectionHandler::clearSelection()
{
    // An empty selection returns before the signal, so repeated clicks on empty space don't notify
    // listeners.
    if (m_selectedItems.empty())
        return;
    for (Views::Item *item : m_selectedItems)
        item->state.selected = false;
    m_selectedEvents.reset();
    m_selectedItems.clear();
    emit selectionChanged();
}

// Works in pixels along the lane axis. With extent 100, margins of 5 on both sides, spacing 2 and
// two lanes, a lane is (100 - 10 - 2) / 2 = 44 wide and repeats every 46. Fraction 0.6 gives (60 -
// 5) / 46 = 1.196, so lane 1. Fraction 0.5 gives 0.978, which lies past 1 - 2/46 = 0.957 and so
// falls in the gap after lane 0.
int SelectionHandler::laneAt(double fraction, double laneCount) const
{
    const ViewTransform &t = *m_transform;
    // A vertical orientation puts lanes side by side across the cell's width; otherwise they are
    // stacked over its height.
    const bool horizontalLanes = t.orientation == Qt::Vertical;
    const std::array<double, 4> m = t.scaledItemMargins();
    const double extent = horizontalLanes ? t.cellSize.width() : t.cellSize.height();
    const double lead = horizontalLanes ? m[0] : m[1];
    const double trail = horizontalLanes ? m[2] : m[3];
    const double spacing = t.scaledLaneSpacing();
    const double laneExtent =
        t.hasFixedLaneSize() ? t.scaledLaneSize() : (extent - lead - trail - (laneCount - 1) * spacing) / laneCount;
    const double c = laneExtent + spacing;
    if (c <= 0)
        return -1;
    const double d = extent * fraction - lead;
    const double q = d / c;
    const double whole = std::floor(q);
    const double rest = q - whole;
    // A negative whole means the leading margin. The negated test also turns a NaN into -1, which
    // a plain comparison would let through.
    if (whole < 0 || !(rest > 0 && rest < 1 - spacing / c))
        return -1;
    // The range is checked while the value is still a double, because converting one that doesn't
    // fit an int is undefined.
    return whole > double(std::numeric_limits<int>::max()) ? -1 : int(whole);
}

// The flags are 1 top, 2 left, 4 bottom and 8 right, as set by hitTest(). Margins across the lanes
// never count as the item. A margin along the item's direction counts only where the item carries
// on past that edge, either into the neighbouring cell or into another part. In a vertical view
// with endAlong 5, the bottom margin of row 3 counts since 4 < 5, while that of row 4 counts only
// for a first or middle part.
bool SelectionHandler::marginBelongsToItem(const Views::Item &item, const QPoint &cell, int flags) const
{
    const bool vertical = m_transform->orientation == Qt::Vertical;
    const int across = vertical ? (2 | 8) : (1 | 4);
    if (flags & across)
        return false;
    const int endMargin = vertical ? 4 : 8;
    const int startMargin = vertical ? 1 : 2;
    const int at = vertical ? cell.y() : cell.x();
    const int kind = item.state.partKind;
    if (flags & endMargin)
        return at + 1 < item.endAlong(m_transform->orientation) || kind == Views::FirstPart ||
               kind == Views::MiddlePart;
    if (flags & startMargin)
        return item.startAlong(m_transform->orientation) < at || kind == Views::MiddlePart ||
               kind == Views::LastPart;
    return true;
}

Views::Item *SelectionHandler::hitTest(const QPoint &point) const
{
    if (!m_cache || !m_transform)
        return nullptr;
    const ViewTransform &t = *m_transform;
    const QPointF logical = t.inverse.map(QPointF(point - t.contentOrigin()));
    // Written as negated comparisons so that NaN from the mapping is rejected along with zero and
    // negative coordinates, before the conversion to int.
    if (!(logical.x() > 0) || !(logical.y() > 0))
        return nullptr;
    const QPoint cell(int(std::floor(logical.x())), int(std::floor(logical.y())));
    const QPointF inside(logical.x() - cell.x(), logical.y() - cell.y());
    const std::vector<Views::Item *> lanes = m_cache->itemsAt(cell);
    if (lanes.empty())
        return nullptr;

    const bool horizontalLanes = t.orientation == Qt::Vertical;
    const double fraction = horizontalLanes ? inside.x() : inside.y();
    int lane = -1;
    // Without a fixed lane size, the lanes found in this cell share its whole extent, so their
    // number decides how wide each one is. With a fixed size laneAt() doesn't use the count.
    if (!t.hasFixedLaneSize()) {
        lane = laneAt(fraction, double(lanes.size()));
    } else if (!t.maxLanesEnabled) {
        lane = laneAt(fraction, double(std::numeric_limits<int>::max()));
    } else {
        const std::array<double, 4> m = t.scaledItemMargins();
        const double extent = horizontalLanes ? t.cellSize.width() - m[0] - m[2] : t.cellSize.height() - m[1] - m[3];
        const double spacing = t.scaledLaneSpacing();
        // Solves n lanes plus n - 1 gaps = extent for n. With extent 90, spacing 2 and lane size
        // 32, n is 92 / 34 = 2.7. Lane 2 then has 2.7 - 2 = 0.7 < 1 left, doesn't fit completely
        // and is not hit.
        const double n = (spacing + extent) / (spacing + t.scaledLaneSize());
        lane = laneAt(fraction, n);
        if (lane >= 0 && n - lane < 1)
            lane = -1;
    }
    // The lane computed from geometry can lie beyond the items present, and a slot in the list can
    // be null.
    if (lane < 0 || lane >= int(lanes.size()) || !lanes[size_t(lane)])
        return nullptr;
    Views::Item *item = lanes[size_t(lane)];

    const std::array<double, 4> m = t.scaledItemMargins();
    const double x = inside.x() * t.cellSize.width(), y = inside.y() * t.cellSize.height();
    int flags = 0;
    if (x < m[0])
        flags |= 2;
    else if (x > t.cellSize.width() - m[2])
        flags |= 8;
    if (y < m[1])
        flags |= 1;
    else if (y > t.cellSize.height() - m[3])
        flags |= 4;
    if (flags && !marginBelongsToItem(*item, cell, flags))
        return nullptr;
    return item;
}

Views::Item *SelectionHandler::itemAt(const QPoint &point) const
{
    // A disabled item counts as no item here, so pressing one through pressAt() clears the
    // selection.
    Views::Item *item = hitTest(point);
    return item && item->state.enabled ? item : nullptr;
}

Views::Item *SelectionHandler::pressAt(const QPoint &point, Qt::KeyboardModifiers modifiers)
{
    Views::Item *item = itemAt(point);
    if (item)
        pressItem(item, modifiers);
    else
        clearSelection();
    return item;
}

// An unselected item is selected right away. For one already selected the change waits for
// release(), which keeps the whole selection intact while the button is down. With A and B
// selected, a plain press on A leaves both selected until release() reduces the selection to A.
// With Ctrl and multi-selection on, release() removes A instead.
void SelectionHandler::pressItem(Views::Item *item, Qt::KeyboardModifiers modifiers)
{
    if (!item)
        return;
    const bool toggle = (modifiers & Qt::ControlModifier) && m_multiSelection;
    if (!item->state.selected) {
        setItemSelected(item, toggle ? Select : (ClearFirst | Select));
        return;
    }
    m_pendingItems = {item};
    m_pendingFlags = toggle ? Deselect : (ClearFirst | Select);
    m_pending = true;
}

void SelectionHandler::release()
{
    if (m_pending)
        for (Views::Item *item : m_pendingItems)
            setItemSelected(item, m_pendingFlags);
    m_pendingItems.clear();
    m_pending = false;
}

void SelectionHandler::dropPendingPress()
{
    m_pendingItems.clear();
    m_pending = false;
}

// Reaches only the direct parts of the item; the list and the event bits are left to the caller.
void SelectionHandler::mark(Views::Item *item, bool selected)
{
    item->state.selected = selected;
    for (Views::Item *part : item->parts)
        if (part)
            part->state.selected = selected;
}

void SelectionHandler::setItemSelected(Views::Item *item, int flags)
{
    if (!item)
        return;
    if (flags & ClearFirst) {
        // Silences the signal from the inner clear, so listeners get one selectionChanged() for
        // the final state.
        const QSignalBlocker block(this);
        clearSelection();
    }
    const auto drop = [this](Views::Item *gone) {
        m_selectedItems.erase(std::remove(m_selectedItems.begin(), m_selectedItems.end(), gone),
                              m_selectedItems.end());
    };
    // Ids beyond the bit vector are still selected as items but set no bit. The unsigned cast
    // makes a negative id a huge one, so this single comparison covers both ends.
    const uint32_t bit = uint32_t(item->state.eventId);
    const bool recorded = bit < m_selectedEvents.size();
    if (flags & Select) {
        mark(item, true);
        if (recorded)
            m_selectedEvents.set(bit);
        // Removing the item before appending it keeps the list free of duplicates and moves a
        // reselected item to the end.
        drop(item);
        m_selectedItems.push_back(item);
        for (Views::Item *part : item->parts)
            if (part) {
                drop(part);
                m_selectedItems.push_back(part);
            }
    } else {
        mark(item, false);
        if (recorded)
            m_selectedEvents.reset(bit);
        drop(item);
        for (Views::Item *part : item->parts)
            drop(part);
    }
    emit selectionChanged();
}

// Applies one change to all items of the given instances and signals once at the end, even if
// nothing changed. Without Select in the flags, the items are deselected.
void SelectionHandler::selectInstances(const std::set<const EventInstance *> &instances, int flags)
{
    if (flags & ClearFirst) {
        const QSignalBlocker block(this);
        clearSelection();
    }
    for (const EventInstance *instance : instances) {
        if (!m_cache || !instance)
            continue;
        const std::vector<Views::Item *> items = m_cache->itemsOfInstance(instance);
        if (items.empty())
            continue;
        const uint32_t bit = uint32_t(instance->eventId);
        const bool recorded = bit < m_selectedEvents.size();
        // The first item stands for all items of its instance: if it already has the wanted state,
        // the instance is skipped and nothing is appended twice.
        if ((flags & Select) && !items.front()->state.selected) {
            if (recorded)
                m_selectedEvents.set(bit);
            for (Views::Item *item : items) {
                item->state.selected = true;
                m_selectedItems.push_back(item);
            }
        } else if (!(flags & Select) && items.front()->state.selected) {
            if (recorded)
                m_selectedEvents.reset(bit);
            for (Views::Item *item : items) {
                item->state.selected = false;
                m_selectedItems.erase(std::remove(m_selectedItems.begin(), m_selectedItems.end(), item),
                                      m_selectedItems.end());
            }
        }
    }
    emit selectionChanged();
}

// Several selected items can share an instance; the set reduces them to one entry.
std::set<const EventInstance *> SelectionHandler::selectedInstances() const
{
    std::set<const EventInstance *> out;
    for (const Views::Item *item : m_selectedItems)
        if (item->instance)
            out.insert(item->instance);
    return out;
}

} // namespace Scheduling
