#pragma once

// The schedule wizard's calendar: the page that asks for new events and for
// edits and deletes of the ones it shows.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "scheduling/views/event_summary_model.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QDateTime>

#include <chrono>

class LumekAppEngine;
class QAction;

class CalendarPage : public HelperPage
{
    Q_OBJECT
public:
    CalendarPage(QWidget *wizard, LumekAppEngine *engine);
    ~CalendarPage() override;

    void retranslateUi() override;
    void showEvent(Archive::ObjectId eventId);

    QAction *newEventAction() const { return m_newEvent; }
    Archive::ObjectId lastShownEvent() const { return m_lastShown; }

signals:
    void addNewEvent(const QDateTime &start = QDateTime(), std::chrono::seconds duration = std::chrono::seconds(0));
    void editEvent(Archive::ObjectId eventId);
    void editEventProperty(Archive::ObjectId eventId, Scheduling::EventSummaryProperty focus);
    void editEventInstance(Archive::ObjectId eventId, const QDate &startDate);
    void deleteRecurringEventShortcutActivated(Archive::ObjectId eventId, const QDate &startDate);

private:
    LumekAppEngine *m_engine;
    QAction *m_newEvent;
    Archive::ObjectId m_lastShown = Archive::INVALID_OBJECT;
};
