/*
 * Declares the state of one event being added or edited, behind a narrow interface of readable and
 * changeable properties. Listeners connect to the interface's propertySignals, while the mode and
 * the requests are reached through the model itself. The setters and the request methods work on
 * the same extent, recurrence and change marks, so a request reflects the edits made so far.
 */
#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/models/event_details_cache.h"

#include "scheduling/event/event.h"
#include "scheduling/views/event_change_flags.h"

#include <QDate>
#include <QObject>

#include <map>
#include <memory>

namespace Touch {

// A QObject of its own because the interface is a plain class: EventEditModel already inherits
// QObject, and Qt does not support inheriting it twice.
class EventPropertyModelSignals : public QObject
{
    Q_OBJECT
signals:
    void startDateChanged(QDate date);
    void startAstroTypeChanged(Scheduling::AstroType type);
    void recurrenceTypeChanged(Scheduling::RecurrenceType type);
};

// The properties of the edited event that a theme may change.
class EventPropertyModelInterface
{
public:
    EventPropertyModelSignals propertySignals;

    virtual ~EventPropertyModelInterface() = default;
    virtual const QDate &startDate() const = 0;
    virtual void setStartDate(const QDate &date) = 0;
    virtual Scheduling::AstroType startAstroType() const = 0;
    virtual void setStartAstroType(Scheduling::AstroType type) = 0;
    virtual QString startAstroString() const = 0;
    virtual Scheduling::RecurrenceType recurrenceType() const = 0;
    virtual void setRecurrenceType(Scheduling::RecurrenceType type) = 0;
    virtual QString recurrenceTypeString() const = 0;
};

// The definition being added or edited, what the user changed in it, and the
// request that commits it.
class EventEditModel : public QObject, public EventPropertyModelInterface
{
    Q_OBJECT
public:
    enum Mode : qint32
    {
        Idle = 0,
        NewEvent = 1,
        Editing = 2
    };
    // Each value is a single bit, so one mask can hold several changes: a new start date and a new
    // astro type give 4 | 16 = 20.
    enum ChangeBit : quint32
    {
        StartDateChanged = 4,
        StartAstroChanged = 16,
        RecurrenceTypeChanged = 1024
    };

    explicit EventEditModel(QObject *parent = nullptr);

    void reset();
    void startNew();
    void startEdit(const std::shared_ptr<EventDetails> &details);

    qint32 mode() const { return m_mode; }
    bool isNew() const { return m_mode == NewEvent; }
    // False while m_details is null, so code that has tested this may follow the pointer.
    bool isEditingInstance() const { return m_mode == Editing && m_details && m_details->isOccurrence(); }
    bool isEditingSeries() const { return m_mode == Editing && m_details && !m_details->isOccurrence(); }
    quint32 changeSet() const { return m_changes.value(); }
    const Scheduling::Extent &extent() const { return m_extent; }
    const Scheduling::Recurrence &recurrence() const { return m_recurrence; }

    NewEventRequest newEventRequest() const;
    SeriesEditRequest seriesEditRequest() const;
    InstanceEditRequest instanceEditRequest() const;

    // Refers to the live member, so a kept reference shows later edits; copy it to remember the
    // old date.
    const QDate &startDate() const override { return m_extent.startDate; }
    void setStartDate(const QDate &date) override;
    Scheduling::AstroType startAstroType() const override;
    void setStartAstroType(Scheduling::AstroType type) override;
    QString startAstroString() const override;
    Scheduling::RecurrenceType recurrenceType() const override { return m_recurrence.type; }
    void setRecurrenceType(Scheduling::RecurrenceType type) override;
    QString recurrenceTypeString() const override;

private:
    qint32 m_mode = Idle;
    Scheduling::Extent m_extent;
    Scheduling::Recurrence m_recurrence;
    Scheduling::RecurrenceEnd m_recurrenceEnd;
    std::map<QDate, Scheduling::Extent> m_exceptions;
    // Shared ownership keeps the details alive until reset() or the next startEdit() lets go of
    // them.
    std::shared_ptr<EventDetails> m_details;
    Scheduling::EventChangeFlags m_changes;
};

} // namespace Touch
