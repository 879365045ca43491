#pragma once

#include "touch_engine/models/event_display_data_cache.h"

#include "scheduling/event/abstract_model.h"
#include "scheduling/views/view_item_cache.h"

#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Touch {

// One day's piece of an occurrence as the schedule page draws it.
class ScheduleViewItem
{
    Q_DECLARE_TR_FUNCTIONS(ScheduleViewItem)
public:
    ScheduleViewItem(const Scheduling::Views::Item *item, const Touch::EventDisplayData &display);

    const QString &name() const { return m_name; }
    const QColor &colour() const { return m_colour; }
    bool showRecurrence() const { return m_showRecurrence; }
    Touch::EventId eventId() const;
    int startPoint() const;
    int endPoint() const;
    int overlapPosition() const;
    int dayPart() const;
    QDate instanceStartDate() const;
    const Scheduling::Views::Item *item() const { return m_item; }

    QTime startTime() const;
    QTime endTime() const;
    QString timeRange(const QString &format) const;
    // The text of a piece of the given part kind; an empty format is "h:mm".
    static QString timeRangeText(int partKind, const QTime &start, const QTime &end, const QString &format);

private:
    const Scheduling::Views::Item *m_item = nullptr;
    QString m_name;
    QColor m_colour;
    bool m_showRecurrence = false;
};

// The pieces of the view's window, one list per day.
class ScheduleViewItemCache : public QObject
{
    Q_OBJECT
public:
    using ItemList = std::vector<ScheduleViewItem>;

    explicit ScheduleViewItemCache(std::shared_ptr<Scheduling::Views::ItemCache> itemsLayout,
                                   QObject *parent = nullptr);
    ~ScheduleViewItemCache() override;

    // Whether the item is one that a cache holds now. Item lists reach QML
    // as bare pointers, which a theme may hand back after they died.
    static bool isLiveItem(const ScheduleViewItem *item);

    void setDateRange(const QDate &first, const QDate &end);
    void addItem(const ScheduleViewItem &item, const QDate &date);
    void clear();
    void notifyItemsChanged() { emit itemsChanged(); }

    const QDate &viewStartDate() const { return m_viewStart; }
    int dayCount() const { return int(m_days.size()); }
    int itemCountForDate(const QDate &date) const;
    const ItemList &itemsForDate(const QDate &date) const;
    int subdivisionsAt(const QDate &date, int point) const;

signals:
    void itemsChanged();

private:
    // -1 outside the range.
    int dayIndex(const QDate &date) const;

    QDate m_viewStart;
    std::shared_ptr<Scheduling::Views::ItemCache> m_layout;
    std::vector<ItemList> m_days;
};

// Splits one occurrence into its day pieces over [viewStart, viewEnd), hands
// them to the layout and files a view item for each piece the layout kept.
void placeScheduleInstance(const Scheduling::EventInstance &instance, const EventDisplayData &display,
                           const QDate &viewStart, const QDate &viewEnd, Scheduling::Views::ItemCache &layout,
                           ScheduleViewItemCache &items);

// Lays out every instance of the model afresh over the state's window and
// signals the item lists.
void rebuildScheduleItems(const Scheduling::AbstractModel &model, const QDate &viewStart,
                          const QDate &viewEnd, const EventDisplayDataCache *displayData,
                          Scheduling::Views::ItemCache &layout, ScheduleViewItemCache &items);

} // namespace Touch
