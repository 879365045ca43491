#include "orbisk/commands/operations/open_period_operations.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/scheduling_event_operations.h"

#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

#include <functional>
#include <stdexcept>

namespace LumekOperations {

namespace {

void openPeriodChange(quint32 periodId, Archive::ObjectId tagSetId, const std::function<void(OpenPeriod &)> &change)
{
    const auto set = Archive::editObject<OpeningTimesTagSet>(tagSetId, 0);
    OpenPeriod *pOpenPeriod = set ? set->findTagEntry(periodId) : nullptr;
    TARNIX_ASSERT(pOpenPeriod);
    change(*pOpenPeriod);
    ScheduleBuilder(0).buildOpeningTimes(*set);
}

} // namespace

void deleteOpenPeriod(quint32 periodId, Archive::ObjectId tagSetId)
{
    const auto set = Archive::editObject<OpeningTimesTagSet>(tagSetId, 0);
    if (!set)
        return;
    set->removeOpenPeriod(periodId);
    VastelOperations::removeSchedulingEvent(periodId);
    // A second tag that is missing or of another class is left alone.
    if (set->tagIds.size() < 2 || !Archive::getLatestObject(ComplexScheduleTag::ARRAY_ID, set->tagIds[1], 0).isValid())
        return;
    if (const auto open = Archive::editObject<ComplexScheduleTag>(set->tagIds[1], 0))
        open->removeEvent(periodId);
}

void addOpenPeriod(const OpenPeriod &period, Archive::ObjectId tagSetId)
{
    const auto set = Archive::editObject<OpeningTimesTagSet>(tagSetId, 0);
    if (!set)
        throw std::runtime_error("no opening-times tag set at that id");
    set->addOpenPeriod(period.openDay, period.openTime, period.closeDay, period.closeTime);
}

void setOpenPeriodStart(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId)
{
    openPeriodChange(periodId, tagSetId, [&](OpenPeriod &period) {
        period.openDay = quint8(day);
        period.openTime = time;
    });
}

void setOpenPeriodEnd(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId)
{
    openPeriodChange(periodId, tagSetId, [&](OpenPeriod &period) {
        period.closeDay = quint8(day);
        period.closeTime = time;
    });
}

void moveOpenPeriod(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId)
{
    openPeriodChange(periodId, tagSetId, [&](OpenPeriod &period) { period.moveStart(quint8(day), time); });
}

} // namespace LumekOperations
