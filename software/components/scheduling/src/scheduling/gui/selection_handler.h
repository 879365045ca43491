#pragma once

// Which items of a schedule view are under the mouse and which are selected,
// kept both as items and as a bit per event ObjectId.

#include "scheduling/gui/view_transform.h"
#include "scheduling/views/view_item_cache.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <memory>
#include <set>
#include <vector>

namespace Scheduling {

class SelectionHandler : public QObject
{
    Q_OBJECT

public:
    enum SelectionFlag
    {
        Select = 1,
        Deselect = 2,
        ClearFirst = 4,
    };
    // The events array holds at most this many objects.
    static constexpr uint32_t EventBits = 1000;

    SelectionHandler(Views::ItemCache *cache, std::shared_ptr<ViewTransform> transform, QObject *parent = nullptr);

    void setItemCache(Views::ItemCache *cache) { m_cache = cache; }
    void setViewTransform(std::shared_ptr<ViewTransform> transform) { m_transform = std::move(transform); }
    void setMultiSelection(bool on) { m_multiSelection = on; }
    bool multiSelection() const { return m_multiSelection; }

    void clearSelection();
    Views::Item *hitTest(const QPoint &point) const;
    Views::Item *itemAt(const QPoint &point) const;
    Views::Item *pressAt(const QPoint &point, Qt::KeyboardModifiers modifiers);
    void pressItem(Views::Item *item, Qt::KeyboardModifiers modifiers);
    void release();
    // A press waiting for its release names items that may be about to go.
    void dropPendingPress();
    void setItemSelected(Views::Item *item, int flags);
    void selectInstances(const std::set<const EventInstance *> &instances, int flags);

    const bitvector &selectedEvents() const { return m_selectedEvents; }
    const std::vector<Views::Item *> &selectedItems() const { return m_selectedItems; }
    std::set<const EventInstance *> selectedInstances() const;

signals:
    void selectionChanged();

private:
    // The lane under a fraction of a cell along the lane axis, -1 in a gap.
    int laneAt(double fraction, double laneCount) const;
    bool marginBelongsToItem(const Views::Item &item, const QPoint &cell, int flags) const;
    void mark(Views::Item *item, bool selected);

    bitvector m_selectedEvents;
    std::vector<Views::Item *> m_selectedItems;
    std::vector<Views::Item *> m_pendingItems;
    int m_pendingFlags = 0;
    bool m_pending = false;
    bool m_multiSelection = false;
    Views::ItemCache *m_cache;
    std::shared_ptr<ViewTransform> m_transform;
};

} // namespace Scheduling
