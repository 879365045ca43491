#include "touch_engine/models/schedule_view_item_cache.h"

#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_set>

namespace Touch {

ScheduleViewItem::ScheduleViewItem(const Scheduling::Views::Item *item,
                                   const Touch::EventDisplayData &display)
    : m_item(item), m_name(display.name), m_colour(display.colour), m_showRecurrence(display.repeats)
{}

Touch::EventId ScheduleViewItem::eventId() const
{
    return m_item ? Touch::EventId(m_item->state.eventId) : -1;
}

int ScheduleViewItem::startPoint() const
{
    return m_item ? m_item->position.y() : 0;
}

int ScheduleViewItem::endPoint() const
{
    return m_item ? m_item->position.y() + m_item->span : 0;
}

int ScheduleViewItem::overlapPosition() const
{
    return m_item ? m_item->state.lane : 0;
}

int ScheduleViewItem::dayPart() const
{
    return m_item ? m_item->state.partKind : -1;
}

QDate ScheduleViewItem::instanceStartDate() const
{
    return m_item && m_item->instance ? m_item->instance->start.date() : QDate();
}

QTime ScheduleViewItem::startTime() const
{
    return m_item && m_item->instance ? m_item->instance->start.time() : QTime();
}

QTime ScheduleViewItem::endTime() const
{
    return m_item && m_item->instance ? m_item->instance->getEnd().time() : QTime();
}

QString ScheduleViewItem::timeRange(const QString &format) const
{
    if (!m_item || !m_item->instance)
        return QString();
    return timeRangeText(m_item->state.partKind, startTime(), endTime(), format);
}

QString ScheduleViewItem::timeRangeText(int partKind, const QTime &start, const QTime &end, const QString &format)
{
    const QString used = format.isEmpty() ? QStringLiteral("h:mm") : format;
    switch (partKind) {
    case Scheduling::Views::WholeInstance:
        return start.toString(used) + QStringLiteral(" - ") + end.toString(used);
    case Scheduling::Views::WholeDay:
    case Scheduling::Views::MiddlePart:
        return tr("All day");
    case Scheduling::Views::FirstPart:
        return tr("From %1").arg(start.toString(used));
    case Scheduling::Views::LastPart:
        return tr("Until %1").arg(end.toString(used));
    default:
        return QString();
    }
}

namespace {
// The caches alive now; all of them live on the GUI thread.
std::unordered_set<const ScheduleViewItemCache *> &liveCaches()
{
    static std::unordered_set<const ScheduleViewItemCache *> caches;
    return caches;
}
} // namespace

ScheduleViewItemCache::ScheduleViewItemCache(std::shared_ptr<Scheduling::Views::ItemCache> itemsLayout,
                                             QObject *parent)
    : QObject(parent)
{
    TARNIX_ASSERT(itemsLayout);
    m_layout = std::move(itemsLayout);
    liveCaches().insert(this);
}

ScheduleViewItemCache::~ScheduleViewItemCache() { liveCaches().erase(this); }

bool ScheduleViewItemCache::isLiveItem(const ScheduleViewItem *item)
{
    if (!item)
        return false;
    const std::less<const ScheduleViewItem *> before;
    for (const ScheduleViewItemCache *cache : liveCaches())
        for (const ItemList &day : cache->m_days) {
            if (day.empty() || before(item, day.data()) || !before(item, day.data() + day.size()))
                continue;
            const auto offset = reinterpret_cast<std::uintptr_t>(item) - reinterpret_cast<std::uintptr_t>(day.data());
            return offset % sizeof(ScheduleViewItem) == 0;
        }
    return false;
}

void ScheduleViewItemCache::setDateRange(const QDate &first, const QDate &end)
{
    m_viewStart = first;
    const qint64 days = first.isValid() && end.isValid() ? std::max<qint64>(0, first.daysTo(end)) : 0;
    m_days.resize(size_t(days));
}

void ScheduleViewItemCache::addItem(const ScheduleViewItem &item, const QDate &date)
{
    const int index = dayIndex(date);
    if (index >= 0)
        m_days[size_t(index)].push_back(item);
}

void ScheduleViewItemCache::clear()
{
    m_viewStart = QDate();
    m_days.clear();
}

int ScheduleViewItemCache::dayIndex(const QDate &date) const
{
    if (!m_viewStart.isValid() || !date.isValid())
        return -1;
    const qint64 index = m_viewStart.daysTo(date);
    return index >= 0 && index < qint64(m_days.size()) ? int(index) : -1;
}

int ScheduleViewItemCache::itemCountForDate(const QDate &date) const
{
    const int index = dayIndex(date);
    return index >= 0 ? int(m_days[size_t(index)].size()) : 0;
}

const ScheduleViewItemCache::ItemList &ScheduleViewItemCache::itemsForDate(const QDate &date) const
{
    static const ItemList empty;
    const int index = dayIndex(date);
    return index >= 0 ? m_days[size_t(index)] : empty;
}

int ScheduleViewItemCache::subdivisionsAt(const QDate &date, int point) const
{
    if (!m_viewStart.isValid() || !date.isValid())
        return 0;
    const qint64 index = m_viewStart.daysTo(date);
    if (index < 0 || index > std::numeric_limits<int>::max())
        return 0;
    return m_layout->laneCountAt(QPoint(int(index), point));
}

namespace {
std::unique_ptr<Scheduling::Views::Item> makePiece(const Scheduling::EventInstance &instance, int column,
                                                   int start, int length, int part)
{
    auto item = std::make_unique<Scheduling::Views::Item>(QPoint(column, start), length, &instance);
    item->state.partKind = part;
    item->state.eventId = instance.eventId;
    return item;
}
} // namespace

namespace {
struct PendingPiece
{
    const Scheduling::Views::Item *item;
    QDate date;
    EventDisplayData display;
};

struct PieceBatch
{
    std::vector<std::unique_ptr<Scheduling::Views::Item>> owned;
    std::vector<PendingPiece> pending;

    void add(std::unique_ptr<Scheduling::Views::Item> item, const QDate &date,
             const EventDisplayData &display)
    {
        pending.push_back({item.get(), date, display});
        owned.push_back(std::move(item));
    }

    // Everything goes to the layout first, in one pass so that its lanes are
    // laid out once; only what it keeps is filed, so no view item ever points
    // at a piece the layout threw away.
    void commit(Scheduling::Views::ItemCache &layout, ScheduleViewItemCache &items)
    {
        const size_t before = layout.getItems().size();
        layout.addItems(std::move(owned));
        std::unordered_set<const Scheduling::Views::Item *> kept;
        const auto &held = layout.getItems();
        for (size_t k = before; k < held.size(); ++k)
            kept.insert(held[k].get());
        for (const PendingPiece &piece : pending)
            if (kept.count(piece.item))
                items.addItem(ScheduleViewItem(piece.item, piece.display), piece.date);
        owned.clear();
        pending.clear();
    }
};

void cutIntoPieces(const Scheduling::EventInstance &instance, const EventDisplayData &display,
                   const QDate &viewStart, const QDate &viewEnd, PieceBatch &batch)
{
    const QDateTime start = instance.start;
    const QDateTime end = instance.getEnd();
    const QDate startDate = start.date();
    const QDate endDate = end.date();
    if (!startDate.isValid() || !endDate.isValid() || !viewStart.isValid() || !viewEnd.isValid())
        return;
    if (startDate >= viewEnd || endDate < viewStart)
        return;
    const QDate firstDay = std::max(startDate, viewStart);
    const QDate lastDay = std::min(viewEnd, startDate.addDays(instance.getDaysSpanned()));
    const int column0 = int(viewStart.daysTo(firstDay));
    const int s = Scheduling::minuteOfDay(start.time());
    const int e = Scheduling::minuteOfDay(end.time());
    const int endMinute = e - s > 0 ? e : 1440;

    if (instance.getDaysSpanned() <= 0) {
        const bool wholeDay = start.time() == QTime(0, 0) && end.time() == QTime(0, 0);
        batch.add(makePiece(instance, column0, s, endMinute - s,
                            wholeDay ? Scheduling::Views::WholeDay : Scheduling::Views::WholeInstance),
                  firstDay, display);
        return;
    }
    int i = 0;
    for (QDate d = firstDay; d <= lastDay; d = d.addDays(1), ++i) {
        if (d == startDate)
            batch.add(makePiece(instance, column0 + i, s, 1440 - s, Scheduling::Views::FirstPart), d,
                      display);
        else if (d == endDate)
            batch.add(makePiece(instance, column0 + i, 0, e, Scheduling::Views::LastPart), d, display);
        else
            batch.add(makePiece(instance, column0 + i, 0, 1440, Scheduling::Views::MiddlePart), d, display);
    }
}
} // namespace

void placeScheduleInstance(const Scheduling::EventInstance &instance, const EventDisplayData &display,
                           const QDate &viewStart, const QDate &viewEnd, Scheduling::Views::ItemCache &layout,
                           ScheduleViewItemCache &items)
{
    PieceBatch batch;
    cutIntoPieces(instance, display, viewStart, viewEnd, batch);
    batch.commit(layout, items);
}

void rebuildScheduleItems(const Scheduling::AbstractModel &model, const QDate &viewStart,
                          const QDate &viewEnd, const EventDisplayDataCache *displayData,
                          Scheduling::Views::ItemCache &layout, ScheduleViewItemCache &items)
{
    items.clear();
    layout.clear();
    const qint64 days = viewStart.isValid() && viewEnd.isValid() ? viewStart.daysTo(viewEnd) : 0;
    const int columns = int(std::max<qint64>(0, std::min<qint64>(days, std::numeric_limits<int>::max())));
    layout.configure(Qt::Vertical, columns, QSize(columns, 1440));
    items.setDateRange(viewStart, viewEnd);
    PieceBatch batch;
    for (const Scheduling::EventInstance &instance : model.getInstances()) {
        const EventDisplayData display =
            displayData ? displayData->displayData(EventId(instance.eventId)) : EventDisplayData();
        cutIntoPieces(instance, display, viewStart, viewEnd, batch);
    }
    batch.commit(layout, items);
    items.notifyItemsChanged();
}

} // namespace Touch
