/*
 * Stands in for the schedule link and for the lookups of names, colours and groups. A range
 * request is recorded and then answered by signals before the call returns, so tests need no event
 * loop. The other calls are logged as text, and the test emits any answer itself. The lookups work
 * names and groups out from the id alone, so any id has a predictable answer.
 */
#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/models/object_property_lookup.h"

#include <QStringList>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace TouchTest {

using Touch::EventInstanceData;
using Touch::TimeSinceEpoch;

// Answers each range at once from a fixed list of occurrences, as the
// desktop's simulated station does.
struct SyncScheduleComms : Touch::ScheduleCommsInterface
{
    // Read at the time of each request, so a test may replace the list between two requests.
    EventInstanceDataContainer occurrences;
    // Holds refused ranges too, since a request is recorded before it is judged.
    std::vector<std::pair<TimeSinceEpoch, TimeSinceEpoch>> requests;
    bool accept = true;
    // When false, a range is accepted but gets no answer, so the test has to emit the data and the
    // end itself.
    bool deliver = true;

    bool requestEventInstanceData(const TimeSinceEpoch &from, const TimeSinceEpoch &to) override
    {
        requests.emplace_back(from, to);
        if (!accept)
            return false;
        if (deliver) {
            EventInstanceDataContainer inRange;
            for (const EventInstanceData &o : occurrences) {
                TimeSinceEpoch end = 0;
                // The builtin reports overflow instead of running into undefined behaviour. A
                // duration of the largest 64-bit value then counts as ending at the latest
                // possible time, not in the distant past.
                if (__builtin_add_overflow(o.start, o.duration, &end))
                    end = std::numeric_limits<TimeSinceEpoch>::max();
                // Sends what starts in the range, and a few it should not.
                if (o.start < to && (end > from || o.duration <= 0))
                    inRange.push_back(o);
            }
            // Data comes first, then the end, both while the caller is still inside its request. A
            // receiver that takes data only for a pending range must note that range before it
            // asks. An empty result is sent as well.
            emit commsSignals.eventInstanceDataReceived(inRange);
            emit commsSignals.finishedReceivingEventData();
        }
        return true;
    }
    bool requestSeriesDetails(Touch::EventId id, const QDate &date) override
    {
        // An invalid date prints as empty text, so such a line ends in a space.
        calls << QStringLiteral("requestSeriesDetails %1 %2").arg(id).arg(date.toString(Qt::ISODate));
        return true;
    }
    bool requestInstanceDetails(Touch::EventId id, const QDate &date) override
    {
        calls << QStringLiteral("requestInstanceDetails %1 %2").arg(id).arg(date.toString(Qt::ISODate));
        return true;
    }
    void addEvent(const Touch::NewEventRequest &request) override
    {
        calls << QStringLiteral("addEvent %1").arg(request.extent.startDate.toString(Qt::ISODate));
    }
    void deleteSeries(Touch::EventId id) override { calls << QStringLiteral("deleteSeries %1").arg(id); }
    void deleteInstance(Touch::EventId id, const QDate &date) override
    {
        calls << QStringLiteral("deleteInstance %1 %2").arg(id).arg(date.toString(Qt::ISODate));
    }
    void editSeries(const Touch::SeriesEditRequest &request) override
    {
        calls << QStringLiteral("editSeries %1 %2").arg(request.eventId).arg(request.changeSet);
    }
    void editInstance(const Touch::InstanceEditRequest &request) override
    {
        calls << QStringLiteral("editInstance %1 %2 %3")
                     .arg(request.eventId)
                     .arg(request.date.toString(Qt::ISODate))
                     .arg(request.changeSet);
    }

    // Everything but range requests, one line a call.
    QStringList calls;
};

// Scenes s belong to space s / 10, tags t to tag set t / 10.
struct ScenesOnly : Touch::ScenePropertyLookup
{
    // Integer division: scenes 10 to 19 belong to space 1, and scenes below 10 to space 0.
    int spaceIdOf(Touch::SceneId scene) const override { return int(scene / 10); }
    QString name(Touch::SceneId scene) const override { return QStringLiteral("Scene %1").arg(scene); }
};
struct SpacesOnly : Touch::SpacePropertyLookup
{
    QString name(Touch::SpaceId space) const override { return QStringLiteral("Space %1").arg(space); }
    QColor colour(Touch::SpaceId) const override { return QColor(Qt::red); }
    // Spaces up to 3 cover scene ids up to 39.
    int highestId() const override { return 3; }
};
struct TagsOnly : Touch::TagPropertyLookup
{
    int tagSetIdOf(Touch::TagId tag) const override { return int(tag / 10); }
    QString name(Touch::TagId tag) const override { return QStringLiteral("Tag %1").arg(tag); }
};
struct TagSetsOnly : Touch::TagSetPropertyLookup
{
    QString name(Touch::TagSetId set) const override { return QStringLiteral("Set %1").arg(set); }
    QColor colour(Touch::TagSetId) const override { return QColor(Qt::blue); }
    int highestId() const override { return 3; }
};

// Inline, because several test files include this header and would otherwise each define the
// function.
inline std::shared_ptr<Touch::ObjectPropertyLookup> fakeLookups()
{
    return std::make_shared<Touch::ObjectPropertyLookup>(
        std::make_shared<ScenesOnly>(), std::make_shared<SpacesOnly>(), std::make_shared<TagsOnly>(),
        std::make_shared<TagSetsOnly>());
}

} // namespace TouchTest
