#pragma once

// The schedule wizard: the project's calendar of scheduled events, where an
// event is drawn, given its task and times, reviewed on a summary, edited,
// or deleted whole or by occurrence. The wizard's own undo scope makes the
// whole session one step; the summary page's scope makes one event's
// creation or edit a unit of its own.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "scheduling/views/event_summary_model.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CalendarPage;
class DeleteRecurringEventPage;
class EditEventTimePage;
class EventSummaryPage;
class LumekAppEngine;
class QAction;
class SelectEventObjectPage;

namespace Archive {
class ArrayTransponder;
}

class ScheduleHelper : public HelperWidget
{
    Q_OBJECT
public:
    enum Mode { Browsing = 0, AddingEvent = 1, EditingEvent = 2 };
    enum Page { CalendarPageId = 0, SummaryPageId = 1, ObjectPageId = 2, TimePageId = 3, DeletePageId = 4 };
    static constexpr uint32_t EventCapacity = 1000;

    explicit ScheduleHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ScheduleHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;
    bool finish() override;
    bool cancel() override;

    void onAddNewEvent(const QDateTime &start, std::chrono::seconds duration);
    void editEvent(Archive::ObjectId eventId, std::optional<Scheduling::EventSummaryProperty> focus = {});
    void onEditEventInstance(Archive::ObjectId eventId, const QDate &startDate);
    void onDeleteRecurringEvent(Archive::ObjectId eventId, const QDate &date);
    void onDeleteOptionChosen(const QVariant &data);
    void onSummaryPropertyActivated(const QVariant &data);
    Archive::ObjectId createEvent(const QDateTime &start, std::chrono::seconds duration);

    Mode mode() const { return m_mode; }
    Archive::ObjectId eventId() const { return m_eventId; }
    CalendarPage *calendarPage() const { return m_calendarPage; }
    EventSummaryPage *summaryPage() const { return m_summaryPage; }
    SelectEventObjectPage *objectPage() const { return m_objectPage; }
    EditEventTimePage *timePage() const { return m_timePage; }
    DeleteRecurringEventPage *deletePage() const { return m_deletePage; }
    QAction *newEventAction() const;

    // Where "now" comes from when a drawn event has no start; the clock by
    // default.
    static void setClock(std::function<QDateTime()> clock);

private:
    void updateFinishButtonText();
    void loadEvent(Archive::ObjectId eventId, const QDate &date);
    void showPropertyPage(Scheduling::EventSummaryProperty property);
    void setEventObject(Archive::ArrayId array, Archive::ObjectId object);
    void finishSummary();
    void backToCalendar();
    void onEventsChanged(const Archive::ArrayChangeSignal &signal);
    bool calendarIsCurrent() const;
    bool eventArrayFull() const;

    Mode m_mode = Browsing;
    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    CalendarPage *m_calendarPage = nullptr;
    EventSummaryPage *m_summaryPage = nullptr;
    SelectEventObjectPage *m_objectPage = nullptr;
    EditEventTimePage *m_timePage = nullptr;
    DeleteRecurringEventPage *m_deletePage = nullptr;
    std::unique_ptr<Archive::ArrayTransponder> m_eventsTransponder;
    LumekAppEngine *m_engine;
};
