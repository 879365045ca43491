#pragma once

#include "lx_objects/util/scheduling_event.h"

#include "scheduling/event/archive_model.h"

class AstronomicalEventCalculator;
class ProjectProperties;

// The project's schedule model over the scheduled events. Tag events without
// an end stay in force until the next event on the same tag, or for as long
// as their tag set allows.
class LumekSchedulingModel : public Scheduling::ArchiveModel
{
    Q_OBJECT
public:
    explicit LumekSchedulingModel(AstronomicalEventCalculator &calculator, QObject *parent = nullptr);

    // A new site or sun settings move astronomical times: the window is worked out again.
    void onProjectPropertiesChanged(const ProjectProperties &before, const ProjectProperties &after);

protected:
    Scheduling::EventInstance makeInstance(const QDateTime &start, qint64 lengthSecs, const Scheduling::Event &event,
                                           const QDate &date) override;
    qint64 openEndLength(const Scheduling::EventInstance &instance) override;
    bool isOpenEnded(const Scheduling::EventInstance &instance) override;
    std::optional<QDate> lookBackDate(const Scheduling::Event &event, const QDate &fromDate) override;
    // An event changed with its timing kept: redrawn when its target changed.
    bool eventChangedInPlace(const Scheduling::Event &before, const Scheduling::Event &after) override
    {
        return targetChanged(before, after);
    }
    virtual bool targetChanged(const Scheduling::Event & /*before*/, const Scheduling::Event & /*after*/)
    {
        return false;
    }

    // The tag set of a tag; INVALID_OBJECT when it has none.
    virtual Archive::ObjectId tagSetOfTag(Archive::ObjectId tagId) = 0;
    virtual void instanceCreated(Scheduling::EventInstance & /*instance*/, const Lumek::SchedulingEvent & /*event*/) {}

private:
    // Seconds a tag event may stay in force by its tag set; 0 for no limit.
    quint32 tagSetLimit(const Scheduling::Event &event);
};
