/*
 * Edits an opening-times tag set by appending a period or by taking one out together with its
 * scheduling event. Both operations fetch the set through one lookup that throws on an id without
 * a set, so nothing has been edited by then. Removal works from the set outwards: period, event,
 * then the mention in the second tag.
 */
#include "orbisk/appengine/open_period_operations.h"

#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <stdexcept>

namespace {

Archive::ObjectPtr<OpeningTimesTagSet> editTagSet(quint32 tagSetId, uint32_t dbId)
{
    Archive::ObjectPtr<OpeningTimesTagSet> set = Archive::editObject<OpeningTimesTagSet>(tagSetId, dbId);
    if (!set.isValid())
        throw std::runtime_error("no opening-times tag set at that id");
    return set;
}

} // namespace

void addOpenPeriod(const OpenPeriod &period, quint32 tagSetId, uint32_t dbId)
{
    const Archive::ObjectPtr<OpeningTimesTagSet> set = editTagSet(tagSetId, dbId);
    set->addOpenPeriod(period.openDay, period.openTime, period.closeDay, period.closeTime);
}

void deleteOpenPeriod(quint32 eventId, quint32 tagSetId, uint32_t dbId)
{
    const Archive::ObjectPtr<OpeningTimesTagSet> set = editTagSet(tagSetId, dbId);
    set->removeOpenPeriod(eventId);
    Archive::removeObject(Lumek::SchedulingEvent::ARRAY_ID,
                          Archive::editObject(Lumek::SchedulingEvent::ARRAY_ID, eventId, dbId), dbId);
    // A second tag that is missing or of another class is left alone.
    if (set->tagIds.size() < 2)
        return;
    // The size check above keeps index 1 in range.
    const quint32 tagId = set->tagIds[1];
    // A read-only look comes first, so a missing tag ends the work before an editable object is
    // asked for.
    if (!Archive::getLatestObject(ComplexScheduleTag::ARRAY_ID, tagId, dbId).isValid())
        return;
    if (const Archive::ObjectPtr<ComplexScheduleTag> tag = Archive::editObject<ComplexScheduleTag>(tagId, dbId))
        tag->removeEvent(eventId);
}
