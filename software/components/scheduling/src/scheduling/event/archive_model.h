#pragma once

#include "scheduling/event/abstract_model.h"
#include "scheduling/event/event.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"

#include <QDate>
#include <QDateTime>

#include <map>
#include <optional>

namespace Scheduling {

class AstroEventSource;

// The instances of the events stored in one archive array. Subclasses refine
// which events count, how open-ended occurrences end and which earlier
// occurrence may still run into the window.
class ArchiveModel : public AbstractModel
{
    Q_OBJECT
public:
    // What an open-ended occurrence lasts when nothing ends it: two years.
    static constexpr qint64 UNBOUNDED_LENGTH_SECS = 63072000000;

    ArchiveModel(Archive::ArrayId arrayId, AstroEventSource &calculator, QObject *parent = nullptr);

    Archive::ArrayId arrayId() const { return m_arrayId; }

    // A committed change set of the array: instances follow the added,
    // removed and changed events within the current window.
    void applyChanges(const Archive::ArrayChangeSignal &changes);

protected:
    void calculateInstances(const QDate &fromDate, const QDate &toDate) override;

    virtual bool acceptEvent(const Event &event);
    virtual EventInstance makeInstance(const QDateTime &start, qint64 lengthSecs, const Event &event,
                                       const QDate &date);
    virtual qint64 openEndLength(const EventInstance &instance);
    virtual bool isOpenEnded(const EventInstance &instance);
    virtual std::optional<QDate> lookBackDate(const Event &event, const QDate &fromDate);
    // A change that keeps every occurrence where it was; true when what it
    // changed is shown by the instances' objects.
    virtual bool eventChangedInPlace(const Event &before, const Event &after);

    bool addEventInstances(const Event &event, const QDate &from, const QDate &to);
    void fixOpenEnds();
    // The event an instance was made from, as the last calculation read it.
    const Event *eventOf(Archive::ObjectId eventId) const;
    AstroEventSource &calculator() const { return m_calculator; }

private:
    Archive::ArrayId m_arrayId;
    AstroEventSource &m_calculator;
    std::map<Archive::ObjectId, Archive::ObjectPtr<Event>> m_events;
};

} // namespace Scheduling
