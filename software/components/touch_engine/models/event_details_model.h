/*
 * Adapts one event's details to the rows of the base summary model: the overrides supply the
 * event's parts, and hasEvent() gates them. The model reads the details live and stores no copy of
 * them.
 */
#pragma once

#include "touch_engine/appengine/project_data.h"
#include "touch_engine/models/event_details_cache.h"

#include "scheduling/views/event_summary_model.h"

#include <QMetaObject>

#include <memory>
#include <vector>

namespace Touch {

class EventDisplayDataCache;

// The details pane's rows for the selected event.
class EventDetailsModel : public Scheduling::EventSummaryModel
{
    Q_OBJECT
public:
    explicit EventDetailsModel(const EventDisplayDataCache *displayData, QObject *parent = nullptr);

    void clear();
    void setDetails(const std::shared_ptr<EventDetails> &details);
    const std::shared_ptr<EventDetails> &details() const { return m_details; }
    bool isValid() const { return m_valid; }
    QString eventName() const;
    void setDateTimeFormat(const DateTimeFormat &format);

    const Scheduling::Extent &extent() const override;
    Scheduling::Recurrence recurrence() const override;
    Scheduling::RecurrenceEnd recurrenceEnd() const override;
    QString taskText() const override;
    QString noEndText() const override { return QStringLiteral("Ends automatically"); }
    // Follows the stored flag, not the details themselves, so it changes only in setValid(), which
    // also signals the rows.
    bool hasEvent() const override { return m_valid; }

signals:
    void validDetailsChanged(bool valid);

private:
    void setValid(bool valid);
    void attach(const std::shared_ptr<EventDetails> &details);
    void allRowsChanged();

    bool m_valid = false;
    // Sharing keeps this object alive but not the cache entries its extent and series point to, so
    // the cache must outlive their use here.
    std::shared_ptr<EventDetails> m_details;
    std::vector<QMetaObject::Connection> m_connections;
    // Not owned. When null, the event name is empty and the task text is built from empty names.
    const EventDisplayDataCache *m_displayData = nullptr;
};

} // namespace Touch
