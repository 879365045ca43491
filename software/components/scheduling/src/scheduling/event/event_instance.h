#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

namespace Scheduling {

// One computed occurrence of an event. `start` is the wall-clock start held
// with the UTC spec, so that day arithmetic ignores daylight saving.
struct EventInstance
{
    EventInstance() = default;
    // An invalid date takes the date of the start.
    EventInstance(const QDateTime &start, qint64 duration, Archive::ObjectId eventId, const QDate &date = QDate());

    QDateTime getEnd() const { return start.addSecs(duration); }
    // An end exactly at midnight does not reach into that day.
    int getDaysSpanned() const;

    bool operator<(const EventInstance &o) const;
    bool operator==(const EventInstance &o) const
    {
        return start == o.start && duration == o.duration && eventId == o.eventId;
    }
    bool operator!=(const EventInstance &o) const { return !(*this == o); }

    Archive::ObjectId eventId = Archive::INVALID_OBJECT;
    QDate date;
    QDateTime start;
    qint64 duration = 0; // seconds
    bool valid = false;
};

} // namespace Scheduling
